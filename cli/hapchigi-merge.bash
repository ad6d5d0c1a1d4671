# bash completion for hapchigi-merge -*- shell-script -*-

_hapchigi_merge() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        -o | --output)
            _filedir
            return
            ;;
        -s | --slides)
            return
            ;;
    esac
    if [[ $cur == -* && " ${words[*]:1:cword-1} " != *" -- "* ]]; then
        COMPREPLY=($(compgen -W '--output --slides --destination-theme --help --version --' -- "$cur"))
        return
    fi
    _filedir 'pptx|pptm|ppsx|ppsm|potx|potm|ppt|odp|otp|fodp'
} &&
    complete -F _hapchigi_merge hapchigi-merge
