#!/usr/bin/env bash
# Builds the OCI image of zorvanta-cli from Debian packages only: a minimal Debian 12 (mmdebstrap's
# "essential" set, with updates and security fixes: a shell and the base tools, no apt, no init) with the
# package zorvanta-cli made from this build and what it depends on, imported into podman's image store.
# Prints the image's name on standard output (progress goes to standard error).
# Needs root and the network (the Debian mirror). Usage: BUILD_DIR=build bash scripts/container-image.sh
# To push it: podman push localhost/zorvanta-cli:VERSION REGISTRY/zorvanta-cli:VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[[ $(id -u) -eq 0 ]] || { echo "container-image.sh runs mmdebstrap and podman as root" >&2; exit 1; }
[[ -f $build/CMakeCache.txt ]] || { echo "configure first: bash scripts/build.sh" >&2; exit 1; }

bash scripts/deps.sh mmdebstrap podman runc >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the package zorvanta-cli" >&2
cmake --build "$build" --target zorvanta-cli zorvanta_compressed_docs >&2
# The image's name and tag: the program's name and the project's version (project() in CMakeLists.txt), as
# the build that made the package has it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
image=localhost/zorvanta-cli:$version
(cd "$build" && cpack -G DEB -D CPACK_COMPONENTS_ALL=cli -B "$work/cpack" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; echo "cpack failed" >&2; exit 1; }
deb=$(ls "$work"/cpack/zorvanta-cli_*.deb)

echo "== the root file system (mmdebstrap, bookworm)" >&2
# Without recommended packages, manual pages and documents (but the copyright files); the program's
# message catalogues stay.
# The hook makes the package built here visible inside the new system while apt installs it.
mmdebstrap --variant=essential --include="$deb" \
  --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
  --aptopt='APT::Install-Recommends "false"' \
  --dpkgopt='path-exclude=/usr/share/man/*' --dpkgopt='path-exclude=/usr/share/doc/*' \
  --dpkgopt='path-include=/usr/share/doc/*/copyright' \
  bookworm "$work/rootfs.tar" >&2

echo "== the image $image" >&2
podman image rm --force "$image" >/dev/null 2>&1 || true
podman import \
  --change 'ENV PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin' \
  --change 'ENV LANG=C.UTF-8' \
  --change 'CMD ["zorvanta-cli", "--help"]' \
  --change "LABEL org.opencontainers.image.title=zorvanta-cli" \
  --change "LABEL org.opencontainers.image.version=$version" \
  "$work/rootfs.tar" "$image" >/dev/null
echo "$image: $(podman image inspect --format '{{.Size}}' "$image" | numfmt --to=si)B" >&2
echo "$image"
