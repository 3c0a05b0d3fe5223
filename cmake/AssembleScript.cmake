# cmake -DOUTPUT=<file> -DPARTS=<file;file...> -P AssembleScript.cmake
# Joins a script's parts into one classic script, in the order given, one
# empty line between two parts. The player ships as one file, which the
# installer patches line by line and a browser runs from a file:// folder,
# but it is written, linted and tested as parts. A part's opening block
# comments (what the part is for, and the eslint lines that name what it
# takes from the other parts and gives them) are for the part's reader and
# are left out; every other byte is copied as it is. Each part must end with
# a line end, so that no line of one part runs into the next: the installer
# finds its lines only as whole lines.
set(script "")
set(first TRUE)
foreach(part IN LISTS PARTS)
    file(READ "${part}" text)
    while(text MATCHES "^/\\*")
        string(FIND "${text}" "*/" end)
        if(end LESS 0)
            message(FATAL_ERROR "${part}: an opening comment that does not end")
        endif()
        math(EXPR end "${end} + 2")
        string(SUBSTRING "${text}" ${end} -1 text)
        while(text MATCHES "^\n")
            string(SUBSTRING "${text}" 1 -1 text)
        endwhile()
    endwhile()
    if(NOT text MATCHES "\n$")
        message(FATAL_ERROR "${part}: does not end with a line end")
    endif()
    if(NOT first)
        string(APPEND script "\n")
    endif()
    string(APPEND script "${text}")
    set(first FALSE)
endforeach()
# Written every time: the embedding step after it rewrites its header only
# when the bytes change, so nothing recompiles for a comment.
file(WRITE "${OUTPUT}" "${script}")
