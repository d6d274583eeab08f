// Marks a test program that drives the flash simulator from the host: it
// runs the simulated flash only in bodies inside a test root.
extern "C" const int flash_simulator_driven_from_host = 1;
