// A loaded module with a small thread-local block, which the C library allocates on the heap for
// each thread that first touches it.

extern "C" __attribute__ ((visibility ("default"))) char* nimbral_touch_thread_local()
{
    static thread_local char block[16];
    block[0] = 1;
    return block;
}
