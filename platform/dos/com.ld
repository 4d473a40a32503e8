/* The DOS primitives' memory map: a .COM program, one 64 KiB segment that
   the PSP opens (00h to FFh) and the image follows from 100h, start-up code
   first. Behind the image's data lie .bss, then the heap, up to the stack,
   which takes the top of the segment. The link fails unless the image, the
   heap the program needs for its buffers and the stack fit together.

   Each program gives, with --defsym:
     dos_heap_reserve  the heap its buffers need at most, in bytes
     dos_stack_size    the stack it needs, in bytes                       */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(dos_entry)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.dos_entry))
    *(.text.unlikely .text.unlikely.*)
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  dos_heap_start = ALIGN(4);
  /* The stack's top is FFFCh (see the start-up code). */
  dos_heap_end = 0xFFFC - dos_stack_size;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.gnu.hash) *(.gnu.version*) *(.dynsym) *(.dynstr) *(.interp)
  }
}

ASSERT(dos_heap_start + dos_heap_reserve <= dos_heap_end,
       "the program, its buffers and its stack do not fit in 64 KiB")
