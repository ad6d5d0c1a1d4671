#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those still missing.
# Usage: scripts/install-deps.sh [build|run|test|package]...
set -euo pipefail

build=(cmake g++ make pkg-config qt6-base-dev libzip-dev libpugixml-dev zlib1g-dev libutfcpp-dev
    libdeflate-dev libexpat1-dev libssl-dev libmimalloc-dev libicu-dev librsvg2-bin scdoc gettext)
# libreoffice-impress converts legacy .ppt inputs and writes .ppt, .odp and .pdf outputs;
# bubblewrap runs it in a sandbox that sees only the files of the conversion
run=(fonts-nanum libreoffice-impress bubblewrap)
test=(libgtest-dev python3 time xvfb x11-utils libx11-dev xdotool clang clang-format libclang-rt-14-dev
    libreoffice-impress bubblewrap poppler-utils python3-pil python3-numpy lintian appstream desktop-file-utils)
package=(dpkg-dev file)

wanted=()
for group in "${@:-build}"; do
    case $group in
        build) wanted+=("${build[@]}") ;;
        run) wanted+=("${run[@]}") ;;
        test) wanted+=("${test[@]}") ;;
        package) wanted+=("${package[@]}") ;;
        *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
    esac
done

missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
((${#missing[@]})) || exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages: ${missing[*]}; run as root or install them" >&2
    exit 1
fi
# Runs apt-get, waiting while another package manager holds its lock (an unattended upgrade,
# a software centre): apt gives up at once on the lists lock, so the wait is ours. Any other
# failure ends the script with one line saying what apt-get could not do and why.
lock_wait=300
apt_get() {
    local deadline=$((SECONDS + lock_wait)) said_so= errors
    while true; do
        if errors=$(LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -qq "$@" 2>&1 >/dev/null); then
            return 0
        fi
        if [[ $errors != *"Could not get lock"* && $errors != *"Unable to acquire the dpkg frontend lock"* ]] ||
            ((SECONDS >= deadline)); then
            local reason
            reason=$(grep '^E: ' <<<"$errors" | head -n1 || true)
            echo "install-deps: apt-get $1 failed: ${reason:-$(tail -n1 <<<"$errors")}" >&2
            exit 1
        fi
        if [[ -z $said_so ]]; then
            echo "install-deps: another package manager is running; waiting up to $((lock_wait / 60)) minutes for it"
            said_so=1
        fi
        sleep 5
    done
}

echo "installing: ${missing[*]}"
apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
