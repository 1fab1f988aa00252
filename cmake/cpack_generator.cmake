# Read by cpack once for each package it makes (CPACK_PROJECT_CONFIG_FILE):
# the tarball holds the tree in a folder named as the tarball, as it did
# before the packages were made of components; the Debian package holds it
# at its root.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
