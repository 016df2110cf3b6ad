#!/usr/bin/env bash
# program-links-check.sh <program> <detail web view module>
# Fails when the program loads a web engine, Qt Quick or QML library at start: they come with the
# detail view's module, loaded when the view opens. Fails as well when the module doesn't bring the
# web engine (the check would then prove nothing) or carries code of ours beside its own view.
set -euo pipefail
program="$1"
module="$2"
for f in "$program" "$module"; do
    [ -f "$f" ] || { echo "$f is missing: build it first"; exit 1; }
done
status=0
loaded=$(ldd "$program" | grep -i -E 'webengine|quick|qml' || true)
if [ -n "$loaded" ]; then
    echo "$(basename "$program") loads at start:"
    echo "$loaded" | sed 's/^/    /'
    status=1
fi
# Read whole before searching: under pipefail, a grep -q that stops at the first match can leave
# the writer killed by a broken pipe, and the pipeline failed.
module_links=$(ldd "$module")
if ! grep -q -i 'libQt6WebEngineCore' <<<"$module_links"; then
    echo "$(basename "$module") does not bring the web engine"
    status=1
fi
ours=$(nm -D --defined-only -C "$module" | grep -E 'cvx|MPref|Commun|lsCommuns' | grep -v 'cvxDetailWeb' || true)
if [ -n "$ours" ]; then
    echo "$(basename "$module") carries code of the program's libraries:"
    echo "$ours" | sed 's/^/    /' | head -20
    status=1
fi
exit $status
