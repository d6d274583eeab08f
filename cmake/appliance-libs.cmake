# The libraries the appliance side links: ICU (through the base library only),
# Berkeley DB through its 1.85 interface (through the SDK only) and crypt().
# On the arm build they are the static armel archives of the build sysroot.
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_path(DB185_INCLUDE_DIR db_185.h REQUIRED)
find_library(DB_LIBRARY NAMES db-5.3 db REQUIRED)
find_library(CRYPT_LIBRARY NAMES crypt REQUIRED)
find_package(Threads REQUIRED)

add_library(appliance_icu INTERFACE)
target_link_libraries(appliance_icu INTERFACE ICU::i18n ICU::uc ICU::data ${CMAKE_DL_LIBS} Threads::Threads)

add_library(appliance_db185 INTERFACE)
target_include_directories(appliance_db185 INTERFACE ${DB185_INCLUDE_DIR})
target_link_libraries(appliance_db185 INTERFACE ${DB_LIBRARY} Threads::Threads)

add_library(appliance_crypt INTERFACE)
target_link_libraries(appliance_crypt INTERFACE ${CRYPT_LIBRARY})
