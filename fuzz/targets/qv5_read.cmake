qv_add_fuzz(qv5_read LIBS qv_chart)
