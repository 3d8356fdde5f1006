qv_add_fuzz(zdx_read LIBS qv_chart)
