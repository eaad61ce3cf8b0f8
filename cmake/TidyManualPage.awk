# Drops the paragraph macros scdoc puts where a paragraph cannot begin: directly after a
# section heading, and directly before a heading or another paragraph; one before the end
# of an indented block moves after it. groff skips them silently; mandoc's lint reports each.
function isBreak(line) {
    return line ~ /^\.(SH|SS|P|PP|TS)( |$)/
}
{
    if (held && $0 ~ /^\.RE( |$)/) {
        print
        last = $0
        next
    }
    if (held) {
        if (!isBreak($0))
            print ".P"
        held = 0
    }
    if ($0 == ".P" && !(last ~ /^\.(SH|SS)( |$)/)) {
        held = 1
        next
    }
    if ($0 == ".P")
        next
    print
    last = $0
}
