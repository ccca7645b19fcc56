// Defaults for the address sanitizer in the sanitizer build (the dev preset); other builds compile nothing here.
//
// The leak check at exit scans every thread's dynamic TLS blocks. To find a block from the address that
// __tls_get_addr returns, the sanitizer runtime guesses at a header it expects an older C library to put in
// front of the block; when the block (allocated by the sanitizer's own malloc) happens to start 16 bytes past a
// page boundary, the guess reads the allocator's chunk header instead and scans a range starting near address
// zero, and the leak check dies with "Tracer caught signal 11". Only libraries loaded at run time (the GL
// driver and its compiler) have dynamic TLS here, and their leaks are suppressed anyway, so the check stops
// following __tls_get_addr. Our own thread_locals live in static TLS, which is still scanned.

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
