/* The few Windows constants talvern.rc uses, so that it compiles without the
   Windows SDK headers (windres on Linux has none). Values as Windows defines them. */
#ifndef TALVERN_RCDEFS_H
#define TALVERN_RCDEFS_H

#define RT_MANIFEST 24
#define CREATEPROCESS_MANIFEST_RESOURCE_ID 1
#define VS_VERSION_INFO 1

#define LANG_KOREAN 0x12
#define SUBLANG_KOREAN 0x01

#define WS_POPUP 0x80000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define DS_FIXEDSYS 0x0008L
#define SS_NOPREFIX 0x80L
#define IDOK 1
#define IDC_STATIC (-1)

#define VK_BACK 0x08
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F6 0x75

#define VS_FFI_FILEFLAGSMASK 0x3FL
#define VOS_NT_WINDOWS32 0x40004L
#define VFT_APP 0x1L
#define VFT2_UNKNOWN 0x0L

#endif
