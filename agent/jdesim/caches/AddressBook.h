/* Record layout of one address book entry, with its text inline. */
typedef struct {
    unsigned long nAddressNumber;
    JCHAR szAlphaName[41];
    char cSearchType;
    char szPostalCode[13];
    VOID idSession;
    short nLanguage;
    JDEDATE jdDateUpdated;
    BOOL bActive;
} ADDRESS_BOOK;
