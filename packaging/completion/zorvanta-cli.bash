# bash completion for zorvanta-cli                                    -*- shell-script -*-
# Installed as share/bash-completion/completions/zorvanta-cli; needs nothing of the bash-completion package.

_zorvanta_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--format=p": bash splits the word at '=' (COMP_WORDBREAKS), or not, when '=' isn't among them.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi

    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then # only paths after "--"
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
    done

    case $prev in
    -m | --method)
        mapfile -t COMPREPLY < <(compgen -W 'nearest bilinear bicubic' -- "$cur")
        return ;;
    -f | --format)
        mapfile -t COMPREPLY < <(compgen -W 'jpg jpeg png bmp gif tif tiff webp avif jxl' -- "$cur")
        return ;;
    --affix-at)
        mapfile -t COMPREPLY < <(compgen -W 'end start' -- "$cur")
        return ;;
    -o | --out)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return ;;
    --files-from | --report)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return ;;
    -s | --size | -e | --exact | -p | --percent | -q | --quality | -a | --affix | -j | --jobs | --shard)
        COMPREPLY=() # a value of the user's own
        return ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--size --exact --percent --shrink-only --method --gray --format
            --quality --lossless --affix --affix-at --out --keep-tree --keep-date --keep-metadata --dry-run --jobs
            --skip-existing --shard --report --files-from --null --version --help
            -s -e -p -m -g -f -q -a -o -j -n -V -h' -- "$cur")
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -F _zorvanta_cli zorvanta-cli
