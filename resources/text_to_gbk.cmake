# cmake -DIN=utf8.txt -DOUT=gbk.txt -DLIMIT=bytes -P text_to_gbk.cmake
# A UTF-8 text as the game's code page 936 bytes, lines ended with CR LF as Windows' edit
# controls need them; fails when the result is LIMIT bytes or longer.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT}.utf8 "${text}")
find_program(ICONV iconv REQUIRED)
execute_process(COMMAND ${ICONV} -f UTF-8 -t GBK ${OUT}.utf8
                OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE status ERROR_VARIABLE error)
file(REMOVE ${OUT}.utf8)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "${IN} cannot be written in code page 936: ${error}")
endif()
file(SIZE ${OUT}.tmp size)
if(size GREATER_EQUAL LIMIT)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "${IN} is ${size} bytes in code page 936; it must stay below ${LIMIT}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
