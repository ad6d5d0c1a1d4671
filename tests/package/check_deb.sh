#!/usr/bin/env bash
# Builds the Debian package from a finished build folder and checks it as a user's system would
# meet it: fields, the installed tree, stripped binaries with their debug information apart,
# lintian, AppStream and desktop-entry validation, and a real install into a throw-away copy
# of this system (an overlay over / in a private mount namespace) that then starts both
# programs. Where the system does not allow that copy, the package is unpacked instead and the
# programs are started from there.
# Usage: check_deb.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
fail() { echo "FAILED: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps (dpkg-dev) is not installed"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
deb=$scratch/hapchigi_${version}_amd64.deb
dbgsym=$scratch/hapchigi-dbgsym_${version}_amd64.ddeb
[[ -f $deb && -f $dbgsym ]] || fail "expected $(basename "$deb") and $(basename "$dbgsym"), got: $(ls "$scratch")"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == hapchigi && $(field Version) == "$version" ]] || fail "package name or version"
[[ $(field Section) == editors ]] || fail "section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^\>]+@[^\>]+\>$ ]] || fail "maintainer: $(field Maintainer)"
[[ -n $(field Description) ]] || fail "no description"
for lib in libc6 libstdc++6 libqt6widgets6 libzip4 libpugixml1v5; do
    [[ $(field Depends) == *"$lib "* ]] || fail "dpkg-shlibdeps did not give a dependency on $lib: $(field Depends)"
done
[[ $(field Recommends) == *libreoffice-impress* ]] || fail "recommends: $(field Recommends)"

# The installed tree.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
expected=(
    ./usr/bin/hapchigi ./usr/bin/hapchigi-merge
    ./usr/share/applications/hapchigi.desktop
    ./usr/share/metainfo/io.github.hapchigi.hapchigi.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/hapchigi.svg
    ./usr/share/man/man1/hapchigi.1.gz ./usr/share/man/man1/hapchigi-merge.1.gz
    ./usr/share/bash-completion/completions/hapchigi-merge
    ./usr/share/doc/hapchigi/copyright ./usr/share/doc/hapchigi/changelog.gz
)
for size in 16 24 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/hapchigi.png"); done
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done
root=$scratch/root
dpkg-deb --extract "$deb" "$root"
for size in 16 24 32 48 64 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/hapchigi.png" | grep -q "PNG image data, $size x $size" ||
        fail "icon ${size}x${size} is not a PNG of that size"
done
zcat "$root/usr/share/man/man1/hapchigi-merge.1.gz" | grep -q '^\.SH EXIT STATUS' || fail "man page without its sections"
zcat "$root/usr/share/doc/hapchigi/changelog.gz" | head -n1 | grep -qF "hapchigi ($version)" ||
    fail "changelog does not start with version $version"
grep -qF "<release version=\"$version\"" "$root/usr/share/metainfo/"*.metainfo.xml ||
    fail "metainfo has no release $version"

# Stripped binaries; each one's debug information in the dbgsym package under its build id.
dpkg-deb --extract "$dbgsym" "$scratch/dbgsym"
for program in hapchigi hapchigi-merge; do
    binary=$root/usr/bin/$program
    file "$binary" | grep -q ', stripped' || fail "$program is not stripped"
    id=$(readelf --notes "$binary" 2>/dev/null | sed -n 's/.*Build ID: \([0-9a-f]*\)/\1/p')
    debug=$scratch/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    [[ -n $id && -f $debug ]] || fail "no debug file for $program (build id ${id:-none})"
    readelf --sections "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "$debug holds no debug information"
done

# Lintian, where installed: every error and warning counts (its informational tags do not).
if command -v lintian >/dev/null; then
    report=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ' || true)
    [[ -z $report ]] || fail "lintian:"$'\n'"$report"
else
    echo "lintian is not installed; its checks are left out"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/"*.metainfo.xml >"$scratch/appstream.log" 2>&1 ||
        { cat "$scratch/appstream.log"; fail "appstreamcli validate"; }
else
    echo "appstreamcli is not installed; the metainfo is not validated"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/hapchigi.desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate is not installed; the desktop entry is not validated"
fi

# Install and start. The window program runs on the offscreen platform; still running after
# two seconds means it came up and waits in its event loop.
start_both='hapchigi-merge --version | grep -qxF "hapchigi-merge '"$version"'" &&
    { QT_QPA_PLATFORM=offscreen timeout 2 hapchigi; test $? -eq 124; }'
overlay=$scratch/overlay
if [[ $(id -u) -eq 0 ]] && unshare --mount true 2>/dev/null; then
    mkdir -p "$overlay"
    unshare --mount bash -euc '
        overlay=$1 scratch=$2 deb=$3 start_both=$4
        mount -t tmpfs tmpfs "$overlay"
        mkdir "$overlay"/{upper,work,root}
        mount -t overlay overlay -o lowerdir=/,upperdir="$overlay/upper",workdir="$overlay/work" "$overlay/root"
        mount --rbind /dev "$overlay/root/dev"
        mount -t proc proc "$overlay/root/proc"
        mount --bind "$scratch" "$overlay/root/mnt"
        chroot "$overlay/root" dpkg --install "/mnt/$(basename "$deb")" >/dev/null
        chroot "$overlay/root" sh -c "$start_both"
    ' check "$overlay" "$scratch" "$deb" "$start_both" || fail "install into a copy of this system, then start"
    echo "installed with dpkg into an overlay of this system, and started both programs"
else
    PATH=$root/usr/bin:$PATH sh -c "$start_both" || fail "start the unpacked programs"
    echo "no private mount namespace here: unpacked the package and started both programs from it"
fi
echo "package checks passed: $(basename "$deb"), $(basename "$dbgsym")"
