#!/usr/bin/env bash
# The Debian changelog made from the news (packaging/news-changelog.sh): which sections become entries and in which
# order, their dates with the right day of the week, items from paragraphs, headings and lists, lines wrapped to 80
# columns, and the news it refuses; every changelog it writes is one that dpkg-parsechangelog reads.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
script=$source_dir/packaging/news-changelog.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
maintainer="Dev Team <dev@example.org>"

# shellcheck source=check.sh
source "$source_dir/tests/scripts/check.sh"

# changelog NAME VERSION: the changelog of the news in $scratch/NAME.md, or "(refused)" with nothing written.
changelog() {
    local out status=0
    out=$(sh "$script" "$scratch/$1.md" pkg "$2" "$maintainer" 2>/dev/null) || status=$?
    if [ "$status" != 0 ]; then
        [ -z "$out" ] && echo "(refused)" || echo "(refused, but wrote: $out)"
        return
    fi
    printf '%s\n' "$out"
}

# --- entries, dates and items ----------------------------------------------------------------------------------
cat >"$scratch/two.md" <<'NEWS'
# news

Text before the first version is not part of any entry.

## 1.1.0 (2024-02-29)

Newer `summary`.

### Details
- one
- two, written over
  two lines

## 1.0.0 (2000-01-01)

Older summary.
NEWS
check "two versions, newest first" "pkg (1.1.0) unstable; urgency=medium

  * Newer summary.
  * Details:
    - one
    - two, written over two lines

 -- $maintainer  Thu, 29 Feb 2024 00:00:00 +0000

pkg (1.0.0) unstable; urgency=medium

  * Older summary.

 -- $maintainer  Sat, 01 Jan 2000 00:00:00 +0000" "$(changelog two 1.1.0)"
check "an older version: the newer section is left out" "pkg (1.0.0) unstable; urgency=medium

  * Older summary.

 -- $maintainer  Sat, 01 Jan 2000 00:00:00 +0000" "$(changelog two 1.0.0)"

# The day of the week across month, year and century ends (checked against date(1)).
for day in 1999-12-31 2000-02-29 2023-03-01 2026-12-18 2100-03-01; do
    printf '## 9.9.9 (%s)\n\nText.\n' "$day" >"$scratch/day.md"
    expected=$(LC_ALL=C date -u -d "$day" '+%a, %d %b %Y %H:%M:%S +0000')
    check "date of $day" " -- $maintainer  $expected" "$(changelog day 9.9.9 | tail -n 1)"
done

# --- wrapping: 80 columns, continuation lines indented under the item's text -------------------------------------
{
    echo "## 2.0.0 (2025-05-05)"
    echo
    printf 'word%.0s ' $(seq 1 40)
    echo
    echo
    echo "### Heading"
    printf -- '- %s\n' "$(printf 'item%.0s ' $(seq 1 30))"
} >"$scratch/wrap.md"
wrapped=$(changelog wrap 2.0.0)
check "no line over 80 columns" "" "$(awk 'length > 80 && !/^ -- /' <<<"$wrapped")"
check "paragraph lines" "  * word word word word word word word word word word word word word word word
    word word word word word word word word word word word word word word word" \
    "$(sed -n '3,4p' <<<"$wrapped")"
check "list item lines" "    - item item item item item item item item item item item item item item item
      item item item item item item item item item item item item item item item" \
    "$(grep -A1 -- '^    - ' <<<"$wrapped")"
check "no word lost in wrapping" "$((40 + 30))" "$(grep -o -w -E 'word|item' <<<"$wrapped" | wc -l)"
# At the edge: a line of 79 columns takes no word that would make it 81, and one of 80 is kept whole.
while IFS='|' read -r name words expected; do
    printf '## 2.0.0 (2025-05-05)\n\n%s\n' "$words" >"$scratch/edge.md"
    check "edge: $name" "$expected" "$(changelog edge 2.0.0 | sed -n '3,4p' | awk '{ print length }' | paste -sd ' ')"
done <<CASES
79 columns and a one-letter word|$(printf 'abc%.0s ' $(seq 1 19))x|79 5
80 columns exactly, then a word|$(printf 'abc%.0s ' $(seq 1 18))abcd x|80 5
80 columns exactly, alone|$(printf 'abc%.0s ' $(seq 1 18))abcd|80 0
CASES

# --- refused news ----------------------------------------------------------------------------------------------
printf '## 1.0.0 (2024-01-01)\n\nText.\n' >"$scratch/other.md"
printf '## 1.0.0\n\nText.\n' >"$scratch/nodate.md"
printf '## 1.0.0 (January 2024)\n\nText.\n' >"$scratch/baddate.md"
printf '## 1.0.0 (2024-13-01)\n\nText.\n' >"$scratch/badmonth.md"
printf '## 1.0.0 (2024-01-01)\n\n## 0.9.0 (2023-01-01)\n\nText.\n' >"$scratch/empty.md"
printf '## 1.0.0 (2024-01-01)\n\nText.\n\n## 0.9.0 (2023-01-01)\n' >"$scratch/emptyolder.md"
while IFS='|' read -r name news version; do
    check "refused: $name" "(refused)" "$(changelog "$news" "$version")"
done <<'CASES'
no section of the version|other|2.0.0
a heading without a date|nodate|1.0.0
a date not written YYYY-MM-DD|baddate|1.0.0
a month that does not exist|badmonth|1.0.0
the version's section without text|empty|1.0.0
an older section without text|emptyolder|1.0.0
CASES

# --- every changelog written above, and this project's, is read by dpkg-parsechangelog -----------------------------
for case in "two 1.1.0" "wrap 2.0.0"; do
    read -r name version <<<"$case"
    changelog "$name" "$version" >"$scratch/$name.changelog"
    parsed=$(dpkg-parsechangelog -l "$scratch/$name.changelog" -S Version 2>&1)
    check "dpkg-parsechangelog reads $name" "$version" "$parsed"
done
version=$(cd "$source_dir" && sed -n -E 's/^project\(tarnwick VERSION ([0-9.]+)[ )].*/\1/p' CMakeLists.txt)
sh "$script" "$source_dir/NEWS.md" tarnwick "$version" "$maintainer" >"$scratch/project.changelog"
check "dpkg-parsechangelog reads this project's changelog" "$version" \
    "$(dpkg-parsechangelog -l "$scratch/project.changelog" -S Version 2>&1)"
check "usage" "2" "$(sh "$script" "$scratch/two.md" 2>/dev/null || echo $?)"

echo "news changelog: $passes passed, $failures failed"
[ "$failures" = 0 ]
