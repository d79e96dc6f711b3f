# shellcheck shell=bash
# What the release scripts share (sourced, not run): the project's version and archives that repeat byte for byte.

# The version of the checkout in the current folder, from the project() line of CMakeLists.txt.
project_version() {
    local version
    version=$(sed -n -E 's/^project\(tarnwick VERSION ([0-9]+\.[0-9]+\.[0-9]+)[ )].*/\1/p' CMakeLists.txt)
    [ -n "$version" ] || {
        echo "no version in the project() line of CMakeLists.txt" >&2
        return 1
    }
    echo "$version"
}

# release_notes VERSION NEWS_FILE: the version's section of the news, headed "tarnwick VERSION (DATE)" instead of
# "## VERSION (DATE)", up to the next version's heading; fails when the news has no such section.
release_notes() {
    awk -v version="$1" '
        /^## / { if (found) exit; if ($2 == version) { found = 1; sub(/^## /, "# tarnwick "); print; next } }
        found { print }
        END { if (!found) exit 1 }' "$2"
}

# reproducible_tar ARCHIVE.tar.gz TOP FILE...: the files (relative to the current folder) under the folder TOP, in
# the order of their names, with the time SOURCE_DATE_EPOCH names, owner and group 0, the permissions of a umask
# of 022, and no name or time in the gzip header.
reproducible_tar() {
    local archive=$1 top=$2
    shift 2
    # tar sorts what it reads from folders, not the names it is given: they are sorted here.
    printf '%s\0' "$@" | LC_ALL=C sort -z |
        tar --create --format=gnu --mtime="@${SOURCE_DATE_EPOCH:?}" --owner=0 --group=0 --numeric-owner \
            --mode='u+rw,go+r,go-w,a+X' --transform="flags=r;s|^|$top/|" --no-recursion --null --files-from=- |
        gzip -9n >"$archive"
}

# site_archive WEB_DIR ARCHIVE.tar.gz TOP: the site built in WEB_DIR (scripts/web.sh) as a reproducible archive: every
# file that its site.json names, each with its compressed forms, site.json itself and the local server serve.mjs,
# under the folder TOP.
site_archive() {
    local web_dir=$1 archive=$2 top=$3 files
    archive=$(cd "$(dirname "$archive")" && pwd)/$(basename "$archive")
    mapfile -t files < <(cd "$web_dir" && {
        echo site.json
        echo serve.mjs
        sed -n 's/^ *"\([^"]*\)": { "size".*/\1/p' site.json
    } | while read -r name; do
        for candidate in "$name" "$name.br" "$name.gz"; do
            [ -f "$candidate" ] && echo "$candidate"
        done
    done | LC_ALL=C sort -u)
    [ ${#files[@]} -gt 0 ] || {
        echo "the site in $web_dir lists no files" >&2
        return 1
    }
    (cd "$web_dir" && reproducible_tar "$archive" "$top" "${files[@]}")
}

# build_in_clone SOURCE_DIR CLONE_DIR OUT_DIR LOG UMASK TZ LANG ARTEFACT...: clones the commit checked out in
# SOURCE_DIR into CLONE_DIR (a new folder) and builds the artefacts there into OUT_DIR (scripts/release-build.sh),
# under the given umask, TZ and LANG and with a home of its own beside the clone. The dependency caches stay
# shared: scripts/deps.sh's (TARNWICK_DEPS_CACHE, kept at the caller's) and Emscripten's, which lies with the
# compiler. The build's output goes to LOG; its per-artefact lines are shown.
build_in_clone() {
    local source=$1 clone=$2 out=$3 log=$4 mask=$5 zone=$6 language=$7
    shift 7
    local home
    home="$(dirname "$clone")/home"
    mkdir -p "$clone" "$home" "$out"
    # The log exists before the build starts, so that the progress lines below can follow it from its first line.
    : >"$log"
    git init --quiet "$clone"
    git -C "$clone" fetch --quiet --depth=1 "$source" HEAD
    git -C "$clone" -c advice.detachedHead=false checkout --quiet --detach FETCH_HEAD
    local status=0
    (
        umask "$mask"
        cd "$clone" || exit 1
        unset LC_ALL LC_CTYPE LC_COLLATE LC_MESSAGES
        # The caller's dependency cache, named before the home changes.
        export TARNWICK_DEPS_CACHE=${TARNWICK_DEPS_CACHE:-$HOME/.cache/tarnwick-deps}
        export HOME=$home TZ=$zone LANG=$language
        bash scripts/release-build.sh "$out" "$@"
        # The processor time the build took (its children's user and system time), which says more than the wall
        # time on a busy machine.
        times >"$HOME/times"
        awk 'END { print "=== release: processor time of the build: user " $1 ", system " $2 }' "$HOME/times"
    ) >"$log" 2>&1 &
    local builder=$!
    # The per-artefact lines as they come; the whole output stays in the log.
    tail --pid="$builder" -n +1 -f "$log" | grep --line-buffered -E '^=== (release|arm64|web|[A-Z])' || true
    wait "$builder" || status=$?
    if [ "$status" != 0 ]; then
        echo "The build in $clone failed (status $status); the end of $log:" >&2
        tail -n 40 "$log" >&2
    fi
    return "$status"
}

# compare_builds FIRST_DIR SECOND_DIR REPORT_DIR: 0 when both folders hold the same files with the same bytes;
# otherwise diffoscope's report of each file that differs goes into REPORT_DIR and its first lines are shown.
compare_builds() {
    local first=$1 second=$2 reports=$3 differ=0 name
    while read -r name; do
        if [ ! -f "$first/$name" ] || [ ! -f "$second/$name" ]; then
            echo "DIFFERS: $name was made by one build only"
            differ=1
        elif cmp -s "$first/$name" "$second/$name"; then
            echo "same:    $name  $(sha256sum <"$first/$name" | cut -c1-64)"
        else
            echo "DIFFERS: $name"
            differ=1
            mkdir -p "$reports"
            if ! command -v diffoscope >/dev/null; then
                echo "(diffoscope is not installed: apt-get install diffoscope-minimal)"
                continue
            fi
            diffoscope --no-progress --text "$reports/$name.txt" --max-report-size 20000000 \
                "$first/$name" "$second/$name" >/dev/null 2>"$reports/$name.errors" || true
            echo "--- diffoscope's summary of $name (all of it in $reports/$name.txt):"
            head -n 120 "$reports/$name.txt"
        fi
    done < <( (cd "$first" && find . -mindepth 1 -maxdepth 1 -printf '%P\n'; cd "$second" &&
        find . -mindepth 1 -maxdepth 1 -printf '%P\n') | LC_ALL=C sort -u)
    return "$differ"
}

# Checksums of every artefact in the current folder, by name.
write_checksums() {
    local names=() name
    for name in *; do
        [ "$name" = SHA256SUMS ] || names+=("$name")
    done
    LC_ALL=C sha256sum -- "${names[@]}" >SHA256SUMS.new
    LC_ALL=C sort -k 2 SHA256SUMS.new >SHA256SUMS
    rm SHA256SUMS.new
}
