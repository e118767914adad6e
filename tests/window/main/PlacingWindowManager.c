/* A window manager reduced to placing new windows, for tests on a bare X server: a top-level window that
 * does not ask for a position of its own (no USPosition or PPosition hint) is placed at X,Y; one that asks
 * is mapped where it asks, and every configure request is granted. Prints "ready" once it manages the
 * screen. Usage: PlacingWindowManager <x> <y> */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

static int otherManager = 0;

static int OnError(Display* display, XErrorEvent* error) {
    (void)display;
    if (error->error_code == BadAccess)
        otherManager = 1;
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <x> <y>\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    XSetErrorHandler(OnError);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
    if (otherManager) {
        fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            XSizeHints hints;
            long supplied = 0;
            if (!XGetWMNormalHints(display, window, &hints, &supplied) ||
                !(hints.flags & (USPosition | PPosition)))
                XMoveWindow(display, window, x, y);
            XMapWindow(display, window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent* request = &event.xconfigurerequest;
            XWindowChanges changes;
            changes.x = request->x;
            changes.y = request->y;
            changes.width = request->width;
            changes.height = request->height;
            changes.border_width = request->border_width;
            changes.sibling = request->above;
            changes.stack_mode = request->detail;
            XConfigureWindow(display, request->window, (unsigned int)request->value_mask, &changes);
        }
        XFlush(display);
    }
}
