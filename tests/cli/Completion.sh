#!/usr/bin/env bash
# The shell completions: bash's offers exactly the options that zorvanta-cli --help lists and the values of
# --format, --method and --affix-at, also after "--name=", and only folders for --out; zsh's loads and is the
# completion of zorvanta-cli.
# Usage: Completion.sh <folder of zorvanta-cli.bash and _zorvanta-cli> <zorvanta-cli>
set -euo pipefail
completions=$1 program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
check() { # what, expected, actual
  if [[ $2 != "$3" ]]; then
    printf '%s:\n  expected: %s\n  offered:  %s\n' "$1" "$2" "$3" >&2
    failed=1
  fi
}

# The words offered for the command line given, the last word being the one completed, sorted.
offered() {
  bash -c '
    source "$1"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _zorvanta_cli
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "
  ' bash "$completions/zorvanta-cli.bash" "$@"
}

# Every option of the help, long and short.
options=$(LC_ALL=C.UTF-8 LANGUAGE= "$program" --help |
  grep -oE '^(  -[A-Za-z], |      )--[a-z-]+' | grep -oE -- '-[A-Za-z]\b|--[a-z-]+' | sort | paste -sd " ")
[[ $options == *--size* && $options == *-V* ]] || { echo "no options read from --help: $options" >&2; exit 1; }
check "every option" "$options" "$(offered zorvanta-cli --gray -)"
check "long options" "$(tr ' ' '\n' <<<"$options" | grep -- '^--' | paste -sd ' ')" "$(offered zorvanta-cli --)"
check "a beginning" "--format" "$(offered zorvanta-cli --fo)"
check "--format" "avif bmp gif jpeg jpg jxl png tif tiff webp" "$(offered zorvanta-cli --format '')"
check "-f j" "jpeg jpg jxl" "$(offered zorvanta-cli -f j)"
check "--format=p" "png" "$(offered zorvanta-cli --format = p)"
check "--format=" "avif bmp gif jpeg jpg jxl png tif tiff webp" "$(offered zorvanta-cli --format =)"
check "--method" "bicubic bilinear nearest" "$(offered zorvanta-cli a.jpg --method '')"
check "-m bi" "bicubic bilinear" "$(offered zorvanta-cli -m bi)"
check "--affix-at" "end start" "$(offered zorvanta-cli --affix-at '')"
check "a value of one's own" "" "$(offered zorvanta-cli --size '')"

mkdir -p "$scratch/photos/sub" "$scratch/photos/sub folder"
touch "$scratch/photos/a.jpg" "$scratch/photos/-dash.jpg"
check "--out" "$scratch/photos/sub $scratch/photos/sub folder" "$(offered zorvanta-cli --out "$scratch/photos/s")"
check "paths" "$scratch/photos/a.jpg" "$(offered zorvanta-cli -g "$scratch/photos/a")"
check "after --" "$scratch/photos/-dash.jpg" "$(offered zorvanta-cli -- "$scratch/photos/-")"

# zsh: the file parses, and compinit makes it the completion of zorvanta-cli.
zsh -n "$completions/_zorvanta-cli" || { echo "_zorvanta-cli does not parse" >&2; failed=1; }
mkdir "$scratch/zsh"
cp "$completions/_zorvanta-cli" "$scratch/zsh/"
ZDOTDIR=$scratch zsh -fc '
  fpath=("$1" $fpath)
  autoload -Uz compinit
  compinit -u -d "$1/.zcompdump"
  [[ ${_comps[zorvanta-cli]} == _zorvanta-cli ]]
' zsh "$scratch/zsh" || { echo "zsh does not complete zorvanta-cli with _zorvanta-cli" >&2; failed=1; }
# Every long option of the help is one of zsh's too.
for option in $options; do
  [[ $option == --* ]] || continue
  grep -qE -- "'?$option[=+\[]" "$completions/_zorvanta-cli" || grep -qE -- ",$option[=+]?\}" "$completions/_zorvanta-cli" ||
    { echo "_zorvanta-cli lacks $option" >&2; failed=1; }
done

[[ $failed -eq 0 ]] && echo "bash and zsh complete the options of zorvanta-cli and their values"
exit $failed
