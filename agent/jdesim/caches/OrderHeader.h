/* Record layout of one order header, with its text inline. */
typedef struct {
    JCHAR szOrderType[3];
    int nOrderNumber;
    unsigned long nLineCount;
    MATH_NUMERIC mnOrderTotal;
    JDEDATE jdOrderDate;
    char szCompany[6];
    bool bApproved;
} ORDER_HEADER;
