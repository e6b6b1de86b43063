// What the leak checker of sanitizer builds is told to let be in zthost: leaks that
// belong to libraries, are bounded, and end with the process.
//
// Plug-in editors draw text through Fontconfig and Pango, which keep their font caches
// for the life of the process by design.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n";
}

// ... and keeps quiet about having done so: a failing verb prints one line on stderr.
extern "C" __attribute__((used)) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
