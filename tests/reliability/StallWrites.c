// Preloaded into zorvanta-cli by the tests (LD_PRELOAD): a write to a file in the folder named by
// ZORVANTA_STALL_FOLDER announces itself on standard error and never returns, so that a test can stop the
// program while a new file is half-written, whatever the machine's speed. Every other write goes through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static ssize_t (*realWrite)(int, const void*, size_t);
static const char* stallFolder;
static size_t stallFolderLength;

__attribute__((constructor)) static void FindRealWrite(void) {
    realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    stallFolder = getenv("ZORVANTA_STALL_FOLDER");
    stallFolderLength = stallFolder != NULL ? strlen(stallFolder) : 0;
}

// Whether the descriptor is a file directly in the stall folder. Async-signal-safe, as write is.
static int InStallFolder(int fd) {
    if (stallFolderLength == 0 || fd < 0)
        return 0;
    char link[32] = "/proc/self/fd/";
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + fd % 10);
        fd /= 10;
    } while (fd > 0);
    size_t at = strlen(link);
    while (count > 0)
        link[at++] = digits[--count];
    link[at] = '\0';
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= (ssize_t)stallFolderLength)
        return 0;
    target[length] = '\0';
    return strncmp(target, stallFolder, stallFolderLength) == 0 && target[stallFolderLength] == '/' &&
           strchr(target + stallFolderLength + 1, '/') == NULL;
}

ssize_t write(int fd, const void* data, size_t size) {
    if (InStallFolder(fd)) {
        static const char note[] = "zorvanta-test: write stalled\n";
        realWrite(STDERR_FILENO, note, sizeof note - 1);
        for (;;)
            pause();
    }
    return realWrite(fd, data, size);
}
