// Under AddressSanitizer an impossible allocation aborts the program by default; the
// library must see it fail instead, so that its out-of-memory paths can be tested.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
