// What LeakSanitizer is not to report in the console's test programs:
// fontconfig's own leak while it parses its configuration when the first
// window loads its fonts. Whether LSan sees that block depends on stale
// pointers left on the stack, so it shows in some tests and not in others.
// Only that library is named: a leak of ours is never passed over.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
