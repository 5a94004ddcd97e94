// Linked into every program of a sanitized build (VESKRUN_SANITIZE), so that
// the programs behave the same wherever they run and as whichever user: the
// tests start veskrun as other users, who may not reach a file of options
// inside the checkout. The environment (ASAN_OPTIONS, UBSAN_OPTIONS,
// LSAN_OPTIONS) still adds to or overrides these.

extern "C" {

// The first report ends the process with a status no run of veskrun gives
// (it exits 0 or 1), so that a test cannot take a sanitizer's end for a
// failed run it expected.
//
// The client library and the embedded engine it loads are opened with dlopen
// and use thread-local storage; the engine is unloaded as the process ends,
// before the leak check, and the leak checker's record of its thread-local
// block is then stale: scanning it crashed the check ("Tracer caught signal
// 11", DTLS at 0x7f8). Those blocks are not tracked.
const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1:exitcode=86"; }

// A clean run writes nothing: a file of reports then means a finding.
const char* __lsan_default_options() { return "print_suppressions=0"; }

// Memory that Firebird keeps until the process ends, matched by library name
// only, never by a function of this project. The embedded engine loads ICU
// for its character sets and collations and never releases ICU's caches;
// nothing else in these programs uses ICU. The engine module itself is
// unloaded before the leak check, so its frames cannot be named.
const char* __lsan_default_suppressions() { return "leak:libicuuc.so\n"; }
}
