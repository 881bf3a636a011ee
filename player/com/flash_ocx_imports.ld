/* The import address table directly after the code, as in the player
   builds that hosts scan: hosts look for its words within the first
   1,300,000 bytes of the module, which the default layout (imports after
   every data section) no longer meets. */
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
}
INSERT AFTER .text;
