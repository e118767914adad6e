#!/usr/bin/env bash
# The README's Kubernetes Indexed Job, run the way Kubernetes runs it, on this machine: three containers of
# the image at once, each with its JOB_COMPLETION_INDEX and the manifest's command (from the README), over one
# shared volume laid out as the manifest's.
# Their files must equal, byte for byte, those of one run of the same image. Also: the image holds no Qt and
# none of the window's fonts, and the README's manifest names this image.
# Needs root and podman (scripts/container-image.sh installs it). Usage: IndexedJobInContainers.sh <image>
set -euo pipefail
cd "$(dirname "$0")/../.."
image=$1
fail() { echo "indexed job: $*" >&2; exit 1; }
command -v vips >/dev/null || fail "vips is missing: run bash scripts/deps.sh"

# As these machines run containers: runc, cgroups without systemd, explicit limits.
run() {
  podman --runtime runc --cgroup-manager=cgroupfs run --rm --network none \
    --ulimit nofile=1024:1024 --ulimit nproc=1024:1024 "$@"
}

grep -qE "^ +image: [^ ]+/${image#localhost/}\$" README.md || fail "the README's manifest does not name ${image#localhost/}"

packages=$(run "$image" dpkg-query -W -f '${Package}\n')
if grep -E '^(libqt|qt6-|fonts-wine|fonts-liberation2)' <<<"$packages"; then fail "the image holds Qt or the window's fonts"; fi
echo "the image holds $(wc -l <<<"$packages") packages, none of them Qt or the window's fonts"

volume=$(mktemp -d)
trap 'rm -rf "$volume"' EXIT
photos=$volume/zdjecia
mkdir -p "$photos/dzień 1" "$photos/dzień 2"
for i in 1 2 3 4 5 6 7 8; do
  vips gaussnoise "$photos/dzień 1/zdjęcie $i.jpg" $((40 + i * 7)) 48 --mean 120 --sigma 40
done
for name in a b c d; do
  vips gaussnoise "$photos/dzień 2/$name.png" 36 60 --mean 90 --sigma 30
done
# The same new file as "dzień 1/zdjęcie 3.jpg", later in the walk: the earlier photo writes it, this one fails
# (exit status 1) naming it, in the part that has both and in one run alike.
vips gaussnoise "$photos/dzień 2/zdjęcie 3.png" 20 70 --mean 60 --sigma 20

# The manifest's command as the README gives it, with three parts and a size for these small photos.
job=$(sed -n '/^ *args:$/,/^ *volumeMounts:$/p' README.md | sed '1d;$d; s/^ *- //; s/^ *//' | tr '\n' ' ')
[[ $job == *'--shard "$JOB_COMPLETION_INDEX/8"'*'--size 1600x1600 '* ]] || fail "no job command in the README's manifest"
job=${job//'INDEX/8"'/'INDEX/3"'}
job=${job//'--size 1600x1600'/'--size 32x32'}
job=${job% }
echo "each container runs: sh -c '$job'"
pids=()
for k in 0 1 2; do
  run -v "$volume:/archiwum" -e JOB_COMPLETION_INDEX=$k "$image" sh -c "$job" >"$volume/part$k.log" 2>&1 &
  pids+=($!)
done
statuses=
for k in 0 1 2; do
  status=0
  wait "${pids[$k]}" || status=$?
  statuses+=$status
done
shared="/archiwum/zdjecia/dzień 2/zdjęcie 3.png: .*/archiwum/zdjecia/dzień 1/zdjęcie 3.jpg"
[[ $(tr -d 0 <<<"$statuses") == 1 ]] && grep -q "$shared" "$volume"/part*.log ||
  { cat "$volume"/part*.log >&2; fail "exit statuses of the parts: $statuses (one 1, for the later photo of a shared name, expected)"; }
mkdir "$volume/jeden"
status=0
run -v "$volume:/archiwum" "$image" zorvanta-cli --size 32x32 --out /archiwum/jeden /archiwum/zdjecia \
  2>"$volume/one.log" || status=$?
[[ $status -eq 1 ]] && grep -q "$shared" "$volume/one.log" ||
  { cat "$volume/one.log" >&2; fail "the run in one container ended with $status (1 expected)"; }

diff -r "$volume/jeden" "$volume/male" || fail "the three containers wrote other files than one run"
[[ $(ls "$volume/jeden" | wc -l) -eq 12 ]] || fail "expected 12 files from 13 photos"
echo "three containers of $image, one part each, wrote the files of one run, byte for byte"
