# The libraries the appliance side links: ICU (through the base library only),
# Berkeley DB through its 1.85 interface (through the SDK only) and crypt().
# On the arm build they are the static armel archives of the build sysroot.
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_path(DB185_INCLUDE_DIR db_185.h REQUIRED)
find_library(DB_LIBRARY NAMES db-5.3 db REQUIRED)
find_library(CRYPT_LIBRARY NAMES crypt REQUIRED)
find_package(Threads REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/static-dlopen.cmake)

add_library(appliance_icu INTERFACE)
if(BUILD_KIND STREQUAL "arm")
  # The appliance links ICU's code with an empty data package of ours and
  # reads the data package at run time: linked in, ICU's data alone would
  # be over 30 MB. The package is ICU's own, trimmed to what the base
  # library uses, in icu/ of the build folder; the update ships it beside
  # the updater. Every dlopen of a program goes through our gate, which
  # loads the mail library and nothing else (ICU's plug-ins stay out).
  add_library(icu_static_support STATIC ${PROJECT_SOURCE_DIR}/base/icu_data/icu_data_stub.cpp)
  target_include_directories(icu_static_support PRIVATE ${ICU_INCLUDE_DIRS})
  add_library(dlopen_gate STATIC ${PROJECT_SOURCE_DIR}/platform/static_dlopen/dlopen_gate.cpp)
  target_include_directories(dlopen_gate PRIVATE ${PROJECT_SOURCE_DIR}/platform/veltsmtp/include)
  target_link_libraries(dlopen_gate PUBLIC quiet_static_dlopen)
  target_link_libraries(appliance_icu INTERFACE ICU::i18n ICU::uc icu_static_support dlopen_gate ${CMAKE_DL_LIBS}
                                                Threads::Threads)
  target_link_options(appliance_icu INTERFACE -Wl,--wrap=dlopen)

  string(REGEX MATCH "^[0-9]+" icu_major ${ICU_VERSION})
  set(ICU_DATA_PACKAGE ${CMAKE_BINARY_DIR}/icu/icudt${icu_major}l.dat)
  set(icu_data_items ${PROJECT_SOURCE_DIR}/cmake/icu-data-items.txt)
  add_custom_command(
    OUTPUT ${ICU_DATA_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icu
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/icu-data-package ${ICU_DATA_LIBRARY} ${CMAKE_AR} ${CMAKE_OBJCOPY}
            ${icu_data_items} ${ICU_DATA_PACKAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/icu-data-package ${icu_data_items} ${ICU_DATA_LIBRARY}
    COMMENT "Making the trimmed ICU data package"
    VERBATIM)
  add_custom_target(icu_data_package ALL DEPENDS ${ICU_DATA_PACKAGE})
else()
  target_link_libraries(appliance_icu INTERFACE ICU::i18n ICU::uc ICU::data ${CMAKE_DL_LIBS} Threads::Threads)
endif()

add_library(appliance_db185 INTERFACE)
target_include_directories(appliance_db185 INTERFACE ${DB185_INCLUDE_DIR})
target_link_libraries(appliance_db185 INTERFACE ${DB_LIBRARY} Threads::Threads)

add_library(appliance_crypt INTERFACE)
target_link_libraries(appliance_crypt INTERFACE ${CRYPT_LIBRARY})
