/* The import address table directly after the control's code, as in the
   player builds that hosts scan: hosts look for its words within the first
   1,300,000 bytes of the module, which the default layout (imports after
   every data section) does not meet. The engine's code (renamed .axtext
   when its library is built) follows the table. */
SECTIONS
{
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
  }
  .axtext BLOCK(__section_alignment__) :
  {
    *(.axtext)
  }
}
INSERT AFTER .text;
