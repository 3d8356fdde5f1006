qv_add_fuzz(qvx_container LIBS qv_chart)
