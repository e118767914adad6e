// Test updater libraries, one build per answer (UPDATER_ANSWER), without the entry (UPDATER_NO_ENTRY), or
// misbehaving inside the call (UPDATER_CRASH: a fault on a null pointer; UPDATER_EXIT: ends its process).
#include <cstdlib>
#include <cstring>

#if defined(UPDATER_NO_ENTRY)
extern "C" __attribute__((visibility("default"))) int SomethingElse() {
    return 1;
}
#elif defined(UPDATER_CRASH)
extern "C" __attribute__((visibility("default"))) int _SprVer(const char*, const char*, const char*, int) {
    // Both volatile: the compiler neither knows the address nor may leave the store out.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
#elif defined(UPDATER_EXIT)
extern "C" __attribute__((visibility("default"))) int _SprVer(const char*, const char*, const char*, int) {
    std::exit(3);
}
#else
// Answers only when called with the program's own identifier, version and product name; the fourth
// argument picks between the answer and 0, so the test sees it arrive unchanged.
extern "C" __attribute__((visibility("default"))) int _SprVer(const char* id, const char* version,
                                                              const char* product, int flag) {
    const bool ours = std::strcmp(id, "vindoral") == 0 && std::strcmp(version, PROJECT_VERSION_TEXT) == 0 &&
                      std::strcmp(product, "Zorvanta") == 0;
    return ours && flag == 1 ? UPDATER_ANSWER : 0;
}
#endif
