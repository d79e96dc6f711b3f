# Named, timed sections of a long run, for scripts that run several passes (sourced, not run). Each section prints
# when it starts; the time each took is printed at its end and again in the summary.

section_name=""
section_start=$SECONDS
section_summary=""

finish_section() {
    if [ -n "$section_name" ]; then
        local took=$((SECONDS - section_start))
        local line
        line=$(printf '%4d:%02d  %s' $((took / 60)) $((took % 60)) "$section_name")
        echo "--- took ${line}"
        section_summary+="${line}"$'\n'
    fi
    section_name=""
}

section() {
    finish_section
    section_name=$*
    section_start=$SECONDS
    echo
    echo "=== $* ($(date -u +%H:%M:%S), load average $(cut -d ' ' -f 1-3 /proc/loadavg))"
}

# Ends the last section and prints the time of each.
print_section_summary() {
    finish_section
    echo
    echo "=== Done ($(date -u +%H:%M:%S)); minutes per section:"
    printf '%s' "$section_summary"
}
