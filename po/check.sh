#!/usr/bin/env bash
# Every message the program can show has its Korean translation: po/ko.po has no entry
# untranslated or fuzzy, none the sources ask for is missing from it, and none is left over
# from a message the sources no longer have.
set -euo pipefail
cd "$(dirname "$0")/.."
stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null po/ko.po 2>&1)
echo "po/ko.po: $stats"
case "$stats" in *fuzzy* | *untranslated*) exit 1 ;; esac
template=$(mktemp --suffix=.pot)
trap 'rm -f "$template"' EXIT
git ls-files '*.cpp' '*.h' | xargs xgettext --from-code=UTF-8 --language=C++ \
    -k -ktranslate -kN_ -kLoadMsg -ktranslated -o "$template"
msgcmp -N po/ko.po "$template"
stale=$(msgmerge --quiet --no-fuzzy-matching po/ko.po "$template" | msgattrib --only-obsolete)
if [ -n "$stale" ]; then
    echo "po/ko.po: entries for messages the sources no longer have:"
    echo "$stale"
    exit 1
fi
