// The reference updater library shipped with the program: it never asks the program to end.
extern "C" __attribute__((visibility("default"))) int _SprVer(const char*, const char*, const char*, int) {
    return 0;
}
