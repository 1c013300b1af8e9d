// Links nothing, and defines one function of another library (strong, or
// weak with NV_WEAK): in a process that loads that library too, either
// definition would serve every caller.
#ifdef NV_WEAK
#define NV_DEFINITION __attribute__((weak, visibility("default")))
#else
#define NV_DEFINITION __attribute__((visibility("default")))
#endif

extern "C" NV_DEFINITION int NV_SYMBOL() { return 0; }
