# Which version of a Debian source package to fetch, and fetching it, for scripts/deps.sh (sourced, not run).
# The caller sets apt_options (the private apt configuration) and defines say().
#
# A source package is wanted at the version that the native build's binary package was built from. Mirrors do not
# always serve that version's files: a binary package installed from the security suite, for example, may have
# no source there, while the same upstream release with an older Debian revision is served from the main suite.
# Then the newest offered source of the same upstream version is taken instead, and its prefix is named for both
# versions, so that it is never mistaken for a build of the exact version.

# The version of the source package that the native build's binary package was built from, or the one apt would
# install when the binary package is not installed. Only the native architecture's package is read: with a second
# architecture installed beside it, dpkg-query would print both packages' versions run together.
native_source_version() {
    local binary=$1 version native
    native=$(dpkg --print-architecture)
    version=$(dpkg-query -W -f='${source:Version}' "$binary:$native" 2>/dev/null ||
        dpkg-query -W -f='${source:Version}' "$binary:all" 2>/dev/null || true)
    if [ -z "$version" ]; then
        version=$(apt-cache show "$binary:$native" 2>/dev/null | awk '
            /^Version:/ && !version { version = $2 }
            /^Source:/ && !source { source = $0 }
            /^$/ { if (version) exit }
            END { if (match(source, /\(.*\)/)) print substr(source, RSTART + 1, RLENGTH - 2); else print version }')
    fi
    if [ -z "$version" ]; then
        say "no version of $binary is known to apt"
        return 1
    fi
    echo "$version"
}

# The upstream part of a Debian version, with its epoch: everything before the last hyphen (a native package's
# version has no Debian revision and is its own upstream version).
upstream_version() {
    local version=$1
    case "$version" in
        *-*) echo "${version%-*}" ;;
        *) echo "$version" ;;
    esac
}

# Prints the given versions newest first, by Debian's ordering of versions.
sort_versions_newest_first() {
    local sorted=() version i inserted
    for version in "$@"; do
        inserted=0
        for ((i = 0; i < ${#sorted[@]}; ++i)); do
            if dpkg --compare-versions "$version" gt "${sorted[i]}"; then
                sorted=("${sorted[@]:0:i}" "$version" "${sorted[@]:i}")
                inserted=1
                break
            fi
        done
        [ $inserted -eq 1 ] || sorted+=("$version")
    done
    [ ${#sorted[@]} -eq 0 ] || printf '%s\n' "${sorted[@]}"
}

# The versions of a source package that the archive offers, newest first, each once.
offered_source_versions() {
    local package=$1
    local offered
    offered=$(apt-cache "${apt_options[@]}" showsrc --only-source "$package" 2>/dev/null |
        awk '/^Version:/ && !seen[$2]++ { print $2 }')
    # shellcheck disable=SC2086 # one version a word
    sort_versions_newest_first $offered
}

# The versions to try for a source package, in order. With a wanted version: that version, then the offered
# versions of the same upstream version, newest first. Without one: every offered version, newest first.
source_candidates() {
    local package=$1 wanted=${2:-} version upstream
    if [ -z "$wanted" ]; then
        offered_source_versions "$package"
        return 0
    fi
    echo "$wanted"
    upstream=$(upstream_version "$wanted")
    while read -r version; do
        [ -n "$version" ] && [ "$version" != "$wanted" ] && [ "$(upstream_version "$version")" = "$upstream" ] &&
            echo "$version"
    done < <(offered_source_versions "$package")
    return 0
}

# Unpacks the source package of the given version into a fresh directory INTO and prints that directory.
fetch_source() {
    local package=$1 version=$2 into=$3
    rm -rf "$into"
    mkdir -p "$into"
    (cd "$into" && apt-get "${apt_options[@]}" source -qq "$package=$version" >&2) || {
        say "apt-get source $package=$version failed"
        return 1
    }
    find "$into" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Fetches the first of the candidate versions that can be fetched into INTO. Sets fetched_version and
# fetched_source; says which version it took instead of the wanted one, and why. Fails, naming every version it
# tried, when none can be fetched.
fetch_matching_source() {
    local package=$1 wanted=$2 into=$3 version tried=()
    fetched_version=""
    fetched_source=""
    while read -r version; do
        [ -n "$version" ] || continue
        tried+=("$version")
        if fetched_source=$(fetch_source "$package" "$version" "$into" </dev/null); then
            fetched_version=$version
            if [ -n "$wanted" ] && [ "$version" != "$wanted" ]; then
                say "$package $wanted: its source could not be fetched; taking $version, the newest fetchable" \
                    "source of the same upstream version"
            fi
            return 0
        fi
    done < <(source_candidates "$package" "$wanted")
    fetched_source=""
    if [ -n "$wanted" ]; then
        say "no source of $package $(upstream_version "$wanted") could be fetched; tried: ${tried[*]:-none}"
    elif [ ${#tried[@]} -gt 0 ]; then
        say "no source of $package could be fetched; tried: ${tried[*]}"
    else
        say "no source of $package is offered"
    fi
    return 1
}

# The name of a cached prefix's folder: the package and the version built, without the epoch, as Debian names its
# files (make takes no colon in a path). A substitute for a wanted version that could not be fetched also names
# that version, so that it is found again for it but never taken for a build of it.
prefix_name() {
    local package=$1 built=$2 wanted=${3:-}
    if [ -n "$wanted" ] && [ "$wanted" != "$built" ]; then
        echo "$package-${built#*:}~for-${wanted#*:}"
    else
        echo "$package-${built#*:}"
    fi
}
