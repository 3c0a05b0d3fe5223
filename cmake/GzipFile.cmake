# cmake -DSOURCE=<file> -DTARGET=<file.gz> -P GzipFile.cmake
# Compresses SOURCE into TARGET with gzip -9n: no file name and no time stamp
# in the header, so the bytes depend on the content alone.
find_program(GZIP_PROGRAM gzip REQUIRED)
get_filename_component(target_dir "${TARGET}" DIRECTORY)
file(MAKE_DIRECTORY "${target_dir}")
execute_process(COMMAND "${GZIP_PROGRAM}" -9n -c "${SOURCE}"
                OUTPUT_FILE "${TARGET}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${TARGET}")
    message(FATAL_ERROR "gzip ${SOURCE}: ${result}")
endif()
