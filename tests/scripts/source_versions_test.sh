#!/usr/bin/env bash
# The dependency builder's choice of source versions (scripts/lib/source-versions.sh, scripts/deps.sh), against
# stand-ins for dpkg-query, apt-cache and apt-get: no network, no package lists. Each case names the installed
# binary packages, the source versions the archive offers and those whose files can be fetched.
set -euo pipefail
shopt -s inherit_errexit

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
native=$(dpkg --print-architecture)
foreign=i386
[ "$native" != i386 ] || foreign=amd64

# --- the stand-ins: they read the case from STUB_INSTALLED ("name:arch=version ..."), STUB_OFFERED and
# STUB_FETCHABLE (versions), and STUB_SHOW (what apt-cache show prints), and log every fetch to STUB_LOG.
stubs=$scratch/bin
mkdir -p "$stubs"
cat >"$stubs/dpkg-query" <<'EOF'
#!/usr/bin/env bash
# dpkg-query -W -f=FORMAT NAME:ARCH (the format is always the source version here)
query=${!#}
for entry in $STUB_INSTALLED; do
    if [ "${entry%%=*}" = "$query" ]; then
        printf '%s' "${entry#*=}"
        exit 0
    fi
done
echo "dpkg-query: no packages found matching $query" >&2
exit 1
EOF
cat >"$stubs/apt-cache" <<'EOF'
#!/usr/bin/env bash
for argument in "$@"; do
    case "$argument" in
        showsrc)
            for version in $STUB_OFFERED; do printf 'Package: %s\nVersion: %s\n\n' "${!#}" "$version"; done
            exit 0 ;;
        show)
            printf '%b' "${STUB_SHOW:-}"
            exit 0 ;;
    esac
done
exit 100
EOF
cat >"$stubs/apt-get" <<'EOF'
#!/usr/bin/env bash
for argument in "$@"; do
    [ "$argument" != update ] || exit 0
done
request=${!#}
echo "$request" >>"$STUB_LOG"
package=${request%%=*}
version=${request#*=}
for fetchable in $STUB_FETCHABLE; do
    if [ "$fetchable" = "$version" ]; then
        upstream=${version#*:}
        mkdir -p "$package-${upstream%-*}"
        echo "$version" >"$package-${upstream%-*}/version"
        exit 0
    fi
done
echo "E: Failed to fetch $package $version  404  Not Found" >&2
exit 100
EOF
chmod +x "$stubs"/*
export PATH="$stubs:$PATH"
export STUB_LOG=$scratch/fetches

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# --- the version choice: one row per case.
# name | installed | offered | fetchable | binary (empty: any version) | expected version or "none" | message part
cases=(
    "exact version served|zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u1|1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1|1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1|zlib1g-dev|1:1.2.13.dfsg-1+deb12u1|"
    "security version not served|zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u1|1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1|1:1.2.13.dfsg-1|zlib1g-dev|1:1.2.13.dfsg-1|taking 1:1.2.13.dfsg-1, the newest fetchable source of the same upstream version"
    "security version not listed at all|zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u1|1:1.2.13.dfsg-1|1:1.2.13.dfsg-1|zlib1g-dev|1:1.2.13.dfsg-1|could not be fetched"
    "newest same upstream, never a newer upstream|zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u3|1:1.3.1-1 1:1.2.13.dfsg-1 1:1.2.13.dfsg-1+deb12u3 1:1.2.13.dfsg-1+deb12u2|1:1.3.1-1 1:1.2.13.dfsg-1 1:1.2.13.dfsg-1+deb12u2|zlib1g-dev|1:1.2.13.dfsg-1+deb12u2|"
    "Debian ordering of revisions|libfoo-dev:$native=2.0-1+deb12u11|2.0-1+deb12u9 2.0-1+deb12u10 2.0-1+deb12u11 2.0-1~bpo1|2.0-1+deb12u9 2.0-1+deb12u10 2.0-1~bpo1|libfoo-dev|2.0-1+deb12u10|"
    "tilde before the revision sorts lower|libfoo-dev:$native=2.0-3|2.0-2 2.0-2~bpo12+1 2.0-3|2.0-2~bpo12+1 2.0-2|libfoo-dev|2.0-2|"
    "no source of the upstream version|zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u1|1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1 1:1.3.1-1|1:1.3.1-1|zlib1g-dev|none|no source of zlib 1:1.2.13.dfsg could be fetched; tried: 1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1"
    "second architecture beside the native one|zlib1g-dev:$foreign=1:1.2.13.dfsg-1 zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u1|1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1|1:1.2.13.dfsg-1+deb12u1 1:1.2.13.dfsg-1|zlib1g-dev|1:1.2.13.dfsg-1+deb12u1|"
    "architecture-independent package|libfoo-doc:all=3.1-2|3.1-2|3.1-2|libfoo-doc|3.1-2|"
    "native package without a revision|libfoo-dev:$native=4.2|4.2 4.1|4.1|libfoo-dev|none|tried: 4.2"
    "any version: the newest fetchable|none|1.6.39-2+deb12u4 1.6.39-2 1.6.37-5|1.6.39-2 1.6.37-5||1.6.39-2|"
    "any version: nothing offered|none|||||no source of zlib is offered"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name installed offered fetchable binary expected message <<<"$row"
    [ "$installed" != none ] || installed=""
    [ -n "$expected" ] || expected=none
    (
        failures=0
        export STUB_INSTALLED=$installed STUB_OFFERED=$offered STUB_FETCHABLE=$fetchable
        : >"$STUB_LOG"
        say() { echo "deps: $*" >&2; }
        apt_options=()
        # shellcheck source=../../scripts/lib/source-versions.sh
        source "$source_dir/scripts/lib/source-versions.sh"
        wanted=""
        [ -z "$binary" ] || wanted=$(native_source_version "$binary")
        status=0
        fetch_matching_source zlib "$wanted" "$scratch/unpacked" 2>"$scratch/said" || status=$?
        if [ "$expected" = none ]; then
            [ $status -ne 0 ] || fail "$name: took $fetched_version, expected a failure"
        else
            [ $status -eq 0 ] || fail "$name: failed, expected $expected ($(cat "$scratch/said"))"
            [ "$fetched_version" = "$expected" ] || fail "$name: took '$fetched_version', expected '$expected'"
            [ "$(cat "$fetched_source/version" 2>/dev/null)" = "$expected" ] ||
                fail "$name: the unpacked source is not the one taken"
        fi
        if [ -n "$message" ] && ! grep -qF -- "$message" "$scratch/said"; then
            fail "$name: said '$(cat "$scratch/said")', expected it to say '$message'"
        fi
        # A version whose source is fetchable is never passed over for an older one.
        if [ "$expected" != none ]; then
            while read -r tried; do
                [ "${tried#zlib=}" = "$expected" ] && break
                case " $fetchable " in
                    *" ${tried#zlib=} "*) fail "$name: passed over fetchable ${tried#zlib=}" ;;
                esac
            done <"$STUB_LOG"
        fi
        exit $((failures > 0))
    ) || failures=$((failures + 1))
done

# --- the cache folder's name.
(
    failures=0
    say() { :; }
    # shellcheck source=../../scripts/lib/source-versions.sh
    source "$source_dir/scripts/lib/source-versions.sh"
    names=(
        "zlib|1:1.2.13.dfsg-1|1:1.2.13.dfsg-1|zlib-1.2.13.dfsg-1"
        "zlib|1:1.2.13.dfsg-1|1:1.2.13.dfsg-1+deb12u1|zlib-1.2.13.dfsg-1~for-1.2.13.dfsg-1+deb12u1"
        "libpng1.6|1.6.39-2||libpng1.6-1.6.39-2"
    )
    for row in "${names[@]}"; do
        IFS='|' read -r package built wanted expected <<<"$row"
        got=$(prefix_name "$package" "$built" "$wanted")
        [ "$got" = "$expected" ] || fail "prefix_name $package $built $wanted gave '$got', expected '$expected'"
    done
    exit $((failures > 0))
) || failures=$((failures + 1))

# --- scripts/deps.sh's cache (its layout 2/): an exact build is taken before a substitute, a substitute is reused for
# the version it stood in for (without asking the archive), and never for another version.
(
    failures=0
    cache=$scratch/cache
    make_prefix() {
        mkdir -p "$cache/2/web/$1"
        touch "$cache/2/web/$1/.complete"
    }
    printf '#!/bin/sh\nexit 0\n' >"$stubs/emcc"
    chmod +x "$stubs/emcc"
    export TARNWICK_DEPS_CACHE=$cache STUB_OFFERED="" STUB_FETCHABLE=""
    sdl=libsdl2-dev:$native=2.26.5+dfsg-1
    mixer=libsdl2-mixer-dev:$native=2.6.2-1
    make_prefix libsdl2-2.26.5+dfsg-1
    make_prefix libsdl2-mixer-2.6.2-1
    make_prefix zlib-1.2.13.dfsg-1~for-1.2.13.dfsg-1+deb12u1
    : >"$STUB_LOG"

    export STUB_INSTALLED="zlib1g-dev:$native=1:1.2.13.dfsg-1+deb12u1 zlib1g-dev:$foreign=1:1.2.13.dfsg-1 $sdl $mixer"
    got=$(bash "$source_dir/scripts/deps.sh" web 2>"$scratch/said" | head -n 1) || true
    [ "$got" = "$cache/2/web/zlib-1.2.13.dfsg-1~for-1.2.13.dfsg-1+deb12u1" ] ||
        fail "deps.sh did not reuse the substitute: '$got' ($(cat "$scratch/said"))"
    [ ! -s "$STUB_LOG" ] || fail "deps.sh fetched a source although the cache held one: $(cat "$STUB_LOG")"

    make_prefix zlib-1.2.13.dfsg-1+deb12u1
    got=$(bash "$source_dir/scripts/deps.sh" web 2>"$scratch/said" | head -n 1) || true
    [ "$got" = "$cache/2/web/zlib-1.2.13.dfsg-1+deb12u1" ] || fail "deps.sh did not prefer the exact build: '$got'"

    # Wanting the substitute's own version is an exact match of another folder, not the substitute.
    rm -rf "$cache/2/web/zlib-1.2.13.dfsg-1+deb12u1"
    export STUB_INSTALLED="zlib1g-dev:$native=1:1.2.13.dfsg-1 $sdl $mixer"
    got=$(bash "$source_dir/scripts/deps.sh" web 2>"$scratch/said" | head -n 1) || true
    [ -z "$got" ] || fail "deps.sh took '$got' for 1:1.2.13.dfsg-1, which only a substitute stands in the cache for"
    grep -qF "no source of zlib 1:1.2.13.dfsg could be fetched; tried: 1:1.2.13.dfsg-1" "$scratch/said" ||
        fail "deps.sh did not name the version it tried: $(cat "$scratch/said")"
    exit $((failures > 0))
) || failures=$((failures + 1))

if [ $failures -ne 0 ]; then
    echo "$failures groups of cases failed" >&2
    exit 1
fi
echo "all cases passed"
