#pragma once

#include <cstdint>

namespace zorvanta {

// The token that the imaging start-up hands out; given back once at shutdown.
using CodecToken = std::uintptr_t;

// Starts the imaging library for one owner (the main window) and returns its token (never 0).
// libvips itself is initialised once per process, on the first start-up; its final shutdown runs at
// process exit, because libvips can't be initialised again after it.
CodecToken ImagingStartup();

// Initialises libvips once per process with the loader allow-list; every imaging call runs it first, so
// tools and tests that never take a token work too.
void EnsureImagingInitialised();

// Lets the HEIF/AVIF, WebP and JPEG XL loaders run on input too, from now on and for the whole process.
// The command line calls it at start; the window keeps to the designed formats. Those loaders are less
// hardened than the JPEG one, so the same limits and sniffing apply to them as to every other format.
void AllowModernFormats();

// Whether AllowModernFormats has been called.
bool ModernFormatsAllowed();

// Gives the token back. Returns false for a token that is unknown or already given back.
bool ImagingShutdown(CodecToken token);

// How many tokens are out now (start-ups not yet shut down).
int ImagingActiveTokens();

} // namespace zorvanta
