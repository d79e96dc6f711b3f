#!/usr/bin/env bash
# The release scripts' parts that decide the bytes of a release (scripts/lib/release.sh, cmake/package-stamps.cmake):
# the version read from CMakeLists.txt, the notes taken from the news, tarballs that repeat whatever the files'
# times, umask and order of creation, the checksum list, the comparison of two builds, and the package stamps that
# cpack runs on its staging folder.
set -euo pipefail
shopt -s inherit_errexit

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=../../scripts/lib/release.sh
source "$source_dir/scripts/lib/release.sh"

# shellcheck source=check.sh
source "$source_dir/tests/scripts/check.sh"

# --- project_version: the project() line, and nothing else, names the version ----------------------------------
while IFS='|' read -r name line expected; do
    mkdir -p "$scratch/version"
    printf 'cmake_minimum_required(VERSION 3.25)\n%s\nset(OTHER 9.9.9)\n' "$line" >"$scratch/version/CMakeLists.txt"
    actual=$(cd "$scratch/version" && project_version 2>/dev/null) || actual="(refused)"
    check "project_version: $name" "$expected" "$actual"
done <<'EOF'
plain|project(tarnwick VERSION 0.0.1 LANGUAGES C CXX)|0.0.1
two-digit parts|project(tarnwick VERSION 12.3.45)|12.3.45
no patch number|project(tarnwick VERSION 1.2 LANGUAGES C CXX)|(refused)
another project|project(other VERSION 1.2.3)|(refused)
no version|project(tarnwick LANGUAGES C CXX)|(refused)
EOF
check "project_version of this checkout" "$(sed -n 's/^project(tarnwick VERSION \([0-9.]*\) .*/\1/p' \
    "$source_dir/CMakeLists.txt")" "$(cd "$source_dir" && project_version)"

# --- release_notes: one version's section, up to the next heading of a version ----------------------------------
cat >"$scratch/NEWS.md" <<'EOF'
# news

Text before the first version.

## 1.1.0 (2027-02-01)

Newer summary.

### Details
- one

## 1.0.0 (2027-01-01)

Older summary.
EOF
while IFS='|' read -r version expected; do
    actual=$(release_notes "$version" "$scratch/NEWS.md" | paste -sd '/') || actual="(refused)"
    check "release_notes $version" "$expected" "$actual"
done <<'EOF'
1.1.0|# tarnwick 1.1.0 (2027-02-01)//Newer summary.//### Details/- one/
1.0.0|# tarnwick 1.0.0 (2027-01-01)//Older summary.
1.0|(refused)
2.0.0|(refused)
EOF
notes=$(release_notes "$(cd "$source_dir" && project_version)" "$source_dir/NEWS.md") || notes=""
check "NEWS.md has a section for this checkout's version" "yes" "$([ -n "$notes" ] && echo yes || echo no)"

# --- reproducible_tar: the same files give the same bytes whatever their times, umask and order of creation -----
export SOURCE_DATE_EPOCH=1700000000
make_tree() {
    local dir=$1 mask=$2 order=$3
    (
        umask "$mask"
        mkdir -p "$dir/sample"
        cd "$dir"
        local file
        for file in $order; do
            printf 'contents of %s\n' "$file" >"$file"
        done
        chmod +x run.sh
        touch -d "@$4" ./* sample/*
    )
}
make_tree "$scratch/tree-a" 022 "index.html sample/b.q7r run.sh sample/a.q7r" 1000000000
make_tree "$scratch/tree-b" 077 "sample/a.q7r run.sh index.html sample/b.q7r" 1800000000
(cd "$scratch/tree-a" && reproducible_tar "$scratch/a.tar.gz" top index.html run.sh sample/a.q7r sample/b.q7r)
(cd "$scratch/tree-b" && reproducible_tar "$scratch/b.tar.gz" top sample/b.q7r sample/a.q7r run.sh index.html)
check "reproducible_tar: same bytes from both trees" "$(sha256sum <"$scratch/a.tar.gz")" \
    "$(sha256sum <"$scratch/b.tar.gz")"
check "reproducible_tar: names in order, under the top folder, with fixed modes, owner and time" \
    "-rw-r--r-- 0/0 2023-11-14 22:13:20 top/index.html|-rwxr-xr-x 0/0 2023-11-14 22:13:20 top/run.sh|-rw-r--r-- 0/0 2023-11-14 22:13:20 top/sample/a.q7r|-rw-r--r-- 0/0 2023-11-14 22:13:20 top/sample/b.q7r" \
    "$(TZ=UTC tar --list --verbose --full-time --numeric-owner --file "$scratch/b.tar.gz" |
        awk '{ print $1, $2, $4, $5, $6 }' | paste -sd '|')"
# The gzip header: no file name (flag byte 3 without FNAME) and no time (bytes 4 to 7).
check "reproducible_tar: gzip header without name and time" "00 00000000" \
    "$(od -An -tx1 -j3 -N5 "$scratch/b.tar.gz" | awk '{ print $1, $2 $3 $4 $5 }')"
check "reproducible_tar: the contents" "contents of sample/a.q7r" \
    "$(tar --extract --to-stdout --file "$scratch/a.tar.gz" top/sample/a.q7r)"

# --- write_checksums: every file by name, checked by sha256sum -c -------------------------------------------------
mkdir -p "$scratch/release"
printf 'b' >"$scratch/release/b.zip"
printf 'a' >"$scratch/release/a.deb"
printf 'c' >"$scratch/release/C-notes.md"
(cd "$scratch/release" && write_checksums)
check "write_checksums: the files by name" "C-notes.md|a.deb|b.zip" \
    "$(awk '{ print $2 }' "$scratch/release/SHA256SUMS" | paste -sd '|')"
check "write_checksums: sha256sum -c accepts the files" "0" \
    "$(cd "$scratch/release" && { sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1 && echo 0 || echo $?; })"
printf 'x' >>"$scratch/release/a.deb"
check "write_checksums: sha256sum -c refuses a changed file" "1" \
    "$(cd "$scratch/release" && { sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1 && echo 0 || echo $?; })"

# --- compare_builds: the same files pass; a changed byte or a missing file fails and is named ---------------------
for case in same changed missing; do
    rm -rf "$scratch/compare"
    mkdir -p "$scratch/compare/first" "$scratch/compare/second"
    printf 'same bytes' >"$scratch/compare/first/a.txt"
    printf 'same bytes' >"$scratch/compare/second/a.txt"
    printf 'second' >"$scratch/compare/first/b.txt"
    case $case in
        same) printf 'second' >"$scratch/compare/second/b.txt" ;;
        changed) printf 'sEcond' >"$scratch/compare/second/b.txt" ;;
        missing) ;;
    esac
    status=0
    output=$(compare_builds "$scratch/compare/first" "$scratch/compare/second" "$scratch/compare/reports") ||
        status=$?
    named=$(grep -c '^DIFFERS: b.txt' <<<"$output" || true)
    check "compare_builds: $case" "$([ $case = same ] && echo "0 0" || echo "1 1")" "$status $named"
done

# --- package-stamps.cmake: the staging folder's times and permissions ---------------------------------------------
stage() {
    rm -rf "$scratch/stage"
    (
        umask 077
        mkdir -p "$scratch/stage/bin" "$scratch/stage/share/doc"
        printf 'program' >"$scratch/stage/bin/tarnwick"
        chmod 0700 "$scratch/stage/bin/tarnwick"
        printf 'text' >"$scratch/stage/share/doc/README"
        chmod 0664 "$scratch/stage/share/doc/README"
    )
}
listing() {
    (cd "$scratch/stage" && find . -mindepth 1 -printf '%P %m %T@\n' | sed 's/\.0*$//' | LC_ALL=C sort | paste -sd '|')
}
stage
SOURCE_DATE_EPOCH=1700000000 cmake -DCPACK_TEMPORARY_DIRECTORY="$scratch/stage" \
    -P "$source_dir/cmake/package-stamps.cmake"
check "package-stamps: times and permissions" \
    "bin 755 1700000000|bin/tarnwick 755 1700000000|share 755 1700000000|share/doc 755 1700000000|share/doc/README 644 1700000000" \
    "$(listing)"
stage
before=$(listing)
(unset SOURCE_DATE_EPOCH && cmake -DCPACK_TEMPORARY_DIRECTORY="$scratch/stage" \
    -P "$source_dir/cmake/package-stamps.cmake")
check "package-stamps: nothing changes without SOURCE_DATE_EPOCH" "$before" "$(listing)"
status=0
SOURCE_DATE_EPOCH="yesterday" cmake -DCPACK_TEMPORARY_DIRECTORY="$scratch/stage" \
    -P "$source_dir/cmake/package-stamps.cmake" >/dev/null 2>&1 || status=$?
check "package-stamps: a SOURCE_DATE_EPOCH that is no number is refused" "refused, unchanged" \
    "$([ "$status" != 0 ] && echo refused || echo accepted), $([ "$before" = "$(listing)" ] && echo unchanged || echo changed)"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
