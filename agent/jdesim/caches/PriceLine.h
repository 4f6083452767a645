/* Record layout of one price line, with its item text inline. */
typedef struct {
    long nLineId;
    short nQuantity;
    MATH_NUMERIC mnUnitPrice;
    MATH_NUMERIC mnExtendedPrice;
    JCHAR szItem[26];
    JDEDATE jdEffective;
    bool bTaxable;
} PRICE_LINE;
