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

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
