// Part of every test program, in place of the system's dlclose.
//
// The GL driver is unloaded when the last display connection closes, and its globals go with it. The memory that they
// pointed to would then look leaked to LeakSanitizer, from a module that it can no longer name. Kept loaded until the
// process ends, the driver's memory stays reachable, and a leak that is reported is a real one.

extern "C" int dlclose(void*) {
    return 0;
}
