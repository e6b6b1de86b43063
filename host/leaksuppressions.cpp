// What the leak checker of sanitizer builds is told to let be in zthost: leaks that
// belong to libraries, are bounded, and end with the process.
//
// libsmf's load functions return without freeing the half-built file object when they
// refuse a file (one object per refused file, and zthost then exits). Plug-in editors
// draw text through Fontconfig and Pango, which keep their font caches for the life of
// the process by design.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:smf_new\n"
           "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n";
}

// ... and keeps quiet about having done so: a refused file is one line on stderr.
extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
