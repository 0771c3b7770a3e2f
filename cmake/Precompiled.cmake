# The console's translation units all include the same Qt headers, which take most of their
# compile time. With -DVEXLINK_PRECOMPILE_HEADERS=ON (the default) they are compiled once, for
# the window layer's backend, and every other console target reuses that header.
# Windows builds (the Win32 backend) have no Qt, and precompile nothing.
option(VEXLINK_PRECOMPILE_HEADERS "Precompile the Qt headers the console's sources share" ON)

# vexlink_precompile_qt(target): gyrodesk_afx gets the precompiled header; any other target
# reuses it, so it must be compiled with the same options.
function(vexlink_precompile_qt target)
  if(NOT VEXLINK_PRECOMPILE_HEADERS OR WIN32)
    return()
  endif()
  if(target STREQUAL gyrodesk_afx)
    target_precompile_headers(gyrodesk_afx PRIVATE
      <QApplication> <QPainter> <QPixmap> <QString> <QTimer> <QWidget>
      <memory> <string> <vector>)
  else()
    target_precompile_headers(${target} REUSE_FROM gyrodesk_afx)
  endif()
endfunction()
