// Fontconfig and Pango keep their font caches for the life of the process by design;
// LeakSanitizer reports them at exit. Only these libraries' own allocations are
// excused; anything of ours still counts.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n";
}
