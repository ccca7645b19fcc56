// Defaults for the address sanitizer in the sanitizer build (the dev preset); other builds compile nothing
// here.
//
// At exit the leak check scans each thread's dynamic TLS blocks, which it learns of by watching
// __tls_get_addr. To find where a block starts it first guesses at a header that some C library versions put
// in front of it, and takes the guess whenever the address sits 16 bytes past a page boundary. A block that
// the sanitizer's own malloc handed out can sit there too; the guess then reads the allocator's chunk header
// as the block's range, the scan starts near address zero, and the check dies with "Tracer caught signal 11".
// Which run hits it depends only on how the heap is laid out (a longer data-folder path is enough). The only
// dynamic TLS here belongs to libraries loaded at run time (the GL driver and its compiler), whose leaks are
// suppressed anyway, so the check does not follow __tls_get_addr; our own thread_locals are static TLS and
// still scanned.

//
// Leaks inside the system's graphics and desktop libraries (driver caches, dbus) cannot be freed by the
// program and are not reported.
//
// The test programs and fuzzers compile this file in too, so every sanitizer-built process has the same
// defaults without depending on the environment it is started from.

#if defined(__SANITIZE_ADDRESS__)
#define SKIMMER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKIMMER_ASAN 1
#endif
#endif

#if defined(SKIMMER_ASAN)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libdbus\n"
           "leak:libX11\n";
}
#endif
