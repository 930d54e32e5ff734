cmake_minimum_required(VERSION 3.25)
# Removes from the game's books folder what an earlier build compiled from a scene that is gone:
# the game would still index and play it. Only files of the previous list are touched.
#   -DBOOKS=folder -DLIST=now.txt -DPREVIOUS=previous.txt
file(STRINGS ${LIST} now)
if(EXISTS ${PREVIOUS})
  file(STRINGS ${PREVIOUS} before)
  foreach(name ${before})
    if(NOT name IN_LIST now)
      file(REMOVE ${BOOKS}/${name})
    endif()
  endforeach()
endif()
file(COPY_FILE ${LIST} ${PREVIOUS})
