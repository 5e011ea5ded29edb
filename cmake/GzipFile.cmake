# cmake -DSOURCE=… -DTARGET=… -P GzipFile.cmake: TARGET becomes SOURCE compressed with
# gzip -9n (no name or time in the header, so the bytes depend on the text alone).
execute_process(COMMAND gzip -9n -c ${SOURCE} OUTPUT_FILE ${TARGET} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${TARGET})
  message(FATAL_ERROR "gzip ${SOURCE} failed: ${result}")
endif()
