// Test updater libraries, one build per answer (UPDATER_ANSWER) or without the entry (UPDATER_NO_ENTRY).
#include <cstring>

#ifndef UPDATER_NO_ENTRY
// Answers only when called with the program's own identifier, version and product name; the fourth
// argument picks between the answer and 0, so the test sees it arrive unchanged.
extern "C" __attribute__((visibility("default"))) int _SprVer(const char* id, const char* version,
                                                              const char* product, int flag) {
    const bool ours = std::strcmp(id, "vindoral") == 0 && std::strcmp(version, "1.0.9") == 0 &&
                      std::strcmp(product, "Zorvanta") == 0;
    return ours && flag == 1 ? UPDATER_ANSWER : 0;
}
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() {
    return 1;
}
#endif
