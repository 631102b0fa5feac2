#!/usr/bin/env bash
# Runs Debian's lv2_validate over each LV2 bundle given and fails on every finding but those of
# JUCE 7.0.5's own Turtle, which are listed here by kind:
#   - its parameters (lv2:Parameter) carry lv2:portProperty, a property of ports only;
#   - its UI lists ui:noUserResize as extension data and opts:interface as an optional feature;
#   - its presets store the program number under <plug-in>:Program, a property it describes
#     nowhere (so it has no label).
# lv2_validate ends each finding's first line with its message and gives the subject, the
# property and the object on the lines below.
#
#   validate_bundles.sh <bundle folder>...
set -uo pipefail

status=0
for bundle in "$@"; do
    uri=$(sed -n 's/^<\([^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)
    if [ -z "$uri" ]; then
        echo "FAIL $bundle: no plug-in in its manifest" >&2
        status=1
        continue
    fi
    report=$(cd "$bundle" && lv2_validate ./*.ttl 2>&1)
    unexpected=$(awk -v uri="$uri" '
        function judge() {
            if (message == "") return
            known = 0
            if (message ~ /Subject not in domain <http:\/\/lv2plug.in\/ns\/lv2core#Port>/ \
                && property == "http://lv2plug.in/ns/lv2core#portProperty" && index(subject, uri ":") == 1) known = 1
            if (subject == uri ":UI" && message ~ /Object not in range <http:\/\/lv2plug.in\/ns\/lv2core#ExtensionData>/ \
                && object == "http://lv2plug.in/ns/extensions/ui#noUserResize") known = 1
            if (subject == uri ":UI" && message ~ /Object not in range <http:\/\/lv2plug.in\/ns\/lv2core#Feature>/ \
                && object == "http://lv2plug.in/ns/ext/options#interface") known = 1
            if ((message ~ /Use of undefined property/ || message ~ /Property <.*> has no label/) && property == uri ":Program") known = 1
            if (!known) print message " | " subject " | " property " | " object
            message = ""
        }
        /^(error|warning): / { judge(); message = $0; line = 0; subject = property = object = ""; next }
        message != "" && /^ +[^ ]/ { gsub(/^ +| +$/, ""); line++; if (line == 1) subject = $0; else if (line == 2) property = $0; else if (line == 3) object = $0; next }
        /^Found / { judge() }
        END { judge() }' <<< "$report")
    if ! grep -q "^Found [0-9]* errors" <<< "$report"; then
        echo "FAIL $bundle: lv2_validate gave no summary:" >&2
        echo "$report" >&2
        status=1
    elif [ -n "$unexpected" ]; then
        echo "FAIL $bundle: findings beyond JUCE's own:" >&2
        echo "$unexpected" >&2
        status=1
    else
        echo "ok $bundle: $(grep "^Found" <<< "$report")"
    fi
done
exit $status
