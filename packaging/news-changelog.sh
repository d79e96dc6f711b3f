#!/bin/sh
# The Debian changelog of the package, made from NEWS.md: one entry per section "## VERSION (YYYY-MM-DD)", from the
# named version's section down to the oldest, each dated at midnight UTC of its release day. A section's paragraphs
# become items; a heading "### NAME" becomes the item "NAME:" with the section's list under it. Lines are wrapped to
# 80 columns and the Markdown code marks are dropped. It ends with status 1, writing nothing, when the news has no
# section of the version or a section has no date or no text.
# Usage: packaging/news-changelog.sh NEWS.md PACKAGE VERSION "NAME <ADDRESS>" >changelog
set -eu
[ $# -eq 4 ] || {
    echo "usage: $0 NEWS.md PACKAGE VERSION \"NAME <ADDRESS>\"" >&2
    exit 2
}
LC_ALL=C awk -v package="$2" -v version="$3" -v maintainer="$4" '
function fail(message) { print "news-changelog: " message > "/dev/stderr"; failed = 1; exit 1 }
# Zeller: 0 for Saturday.
function weekday(y, m, d,    k, j) {
    if (m < 3) { m += 12; y -= 1 }
    k = y % 100; j = int(y / 100)
    return (d + int(13 * (m + 1) / 5) + k + int(k / 4) + int(j / 4) + 5 * j) % 7
}
function rfc2822(date,    parts, y, m, d) {
    if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) return ""
    split(date, parts, "-"); y = parts[1] + 0; m = parts[2] + 0; d = parts[3] + 0
    if (m < 1 || m > 12 || d < 1 || d > 31) return ""
    return sprintf("%s, %02d %s %04d 00:00:00 +0000", substr("SatSunMonTueWedThuFri", weekday(y, m, d) * 3 + 1, 3),
                   d, substr("JanFebMarAprMayJunJulAugSepOctNovDec", m * 3 - 2, 3), y)
}
# The text as lines of at most 80 columns: the first after "first", the others after "rest".
function wrap(text, first, rest,    words, count, i, line) {
    gsub(/`/, "", text)
    count = split(text, words, " ")
    if (count == 0) return
    line = first words[1]
    for (i = 2; i <= count; ++i) {
        if (length(line) + 1 + length(words[i]) > 80) { out = out line "\n"; line = rest words[i] }
        else line = line " " words[i]
    }
    out = out line "\n"
}
# The item being read, written once it is complete.
function flush() {
    if (item == "") return
    if (kind == "bullet") wrap(item, heading == "" ? "  * " : "    - ", heading == "" ? "    " : "      ")
    else wrap(item, "  * ", "    ")
    item = ""; items++
}
function close_entry() {
    flush()
    if (!in_entry) return
    if (items == 0) fail("the section of " entry_version " has no text")
    out = out "\n -- " maintainer "  " entry_date "\n"
    in_entry = 0
}
/^## / {
    close_entry()
    if (!started && $2 != version) next
    if (!match($0, /^## [^ ]+ \(([^)]*)\)$/)) fail("the heading \"" $0 "\" is not \"## VERSION (YYYY-MM-DD)\"")
    entry_version = $2
    entry_date = rfc2822(substr($3, 2, length($3) - 2))
    if (entry_date == "") fail("the section of " entry_version " has no date YYYY-MM-DD")
    if (started) out = out "\n"
    out = out package " (" entry_version ") unstable; urgency=medium\n\n"
    started = 1; in_entry = 1; items = 0; heading = ""
    next
}
!in_entry { next }
/^### / {
    flush()
    heading = substr($0, 5)
    wrap(heading ":", "  * ", "    ")
    items++
    next
}
/^[-*] / { flush(); kind = "bullet"; item = substr($0, 3); next }
/^[ \t]*$/ { flush(); next }
{
    if (item == "") { kind = (heading == "" ? "paragraph" : "bullet") }
    sub(/^[ \t]+/, ""); item = item (item == "" ? "" : " ") $0
}
END {
    if (failed) exit 1
    close_entry()
    if (failed) exit 1
    if (!started) { print "news-changelog: no section \"## " version " (YYYY-MM-DD)\"" > "/dev/stderr"; exit 1 }
    printf "%s", out
}' "$1"
