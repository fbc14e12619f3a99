/* Added to the linker's own script for the stub (-T with INSERT keeps the
   default layout). The stub is built without unwind tables; what the
   prebuilt libraries (zlib, the C runtime start-up, libgcc's arithmetic)
   bring of theirs is read by nobody: the unwinder that would register and
   read them is not linked, so the start-up code registers no frames. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
